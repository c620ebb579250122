// The loaded ELF files of the process and the module list stream that names them, each
// with a CodeView record carrying its build id. Nothing here raises: a file whose headers
// cannot be read is left out.
#pragma once

#include "platform/minidump/dump_context.h"

namespace tolvex::minidump {

// Finds the modules from the mappings into dump.modules, the main executable first.
void CollectModules(DumpContext& dump);
// Appends every module's name and CodeView record, then the module list stream.
void WriteModuleListStream(DumpContext& dump);

}  // namespace tolvex::minidump
