// The loaded ELF files of the process and the module list stream that names them, each
// with a CodeView record carrying its build id. Nothing here raises: a file whose headers
// cannot be read is left out.
#pragma once

#include "platform/minidump/dump_context.h"

namespace tolvex::minidump {

// Finds the modules from the mappings into dump.modules, the main executable first.
// What `early` read of an image is taken over while its mappings are unchanged.
void CollectModules(DumpContext& dump, const EarlyRead* early);
// Appends every module's name and CodeView record, then the module list stream.
void WriteModuleListStream(DumpContext& dump);

}  // namespace tolvex::minidump
