#pragma once
// The class library's table of windows and their objects.

#include <mfc/afx.h>

namespace afx {

// The object that the next window created on this thread belongs to: AfxWndProc attaches
// it at the window's first message.
void CreatingWindow(CWnd* window);
// Reports an exception that a message handler let out, as the class library does.
void ReportException(CException const& exception);

}
