// The extra-data document "ExtraData.xml": the report's descriptive fields as a small
// XML file packed into the report archive beside the dump.
#pragma once

#include "report/report_data.h"

#include <string>

namespace tolvex::report {

// The document's bytes: UTF-8 without a byte order mark, an XML declaration, the root
// element "Root" with the empty elements ExeName, UserName, EMail, Subject and
// Description, each with one "Value" attribute, indented by two spaces, lines ending in
// CR LF.
std::string ExtraDataDocument(const TReportData& report);

// Writes the document to path (mode 0600, an existing file is replaced). Raises
// tolvex::Error on any failure.
void SaveExtraData(const std::string& path, const TReportData& report);

}  // namespace tolvex::report
