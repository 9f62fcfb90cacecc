// The editor and the mouse: presses, moves, releases and double clicks, the drag threshold
// and the drag-scroll timer.
#include "editor/TxEdit.h"
#include <QTimer>

void TCustomTxEdit::UpdateScrollDelta(int, int) {}

void TCustomTxEdit::StopScrollTimer() { scrollTimer_->stop(); }
