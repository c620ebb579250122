// Writing a whole buffer to a descriptor, through short writes and interruptions.
#pragma once

#include <QByteArray>

namespace tolvex::platform {

// 0 when every byte was written, else the errno of the failed write.
int WriteAll(int fd, const QByteArray& bytes);

}  // namespace tolvex::platform
