// Editor tests: an editor shown at a known size with the bundled test font, so cell sizes are stable.
#pragma once
#include "editor/TxEdit.h"
#include "tests/support/RecordingCanvas.h"

inline void ShowWithTestFont(TCustomTxEdit& edit, int width = 400, int height = 300)
{
    TFont f;
    f.SetName(TestFontFamily().toStdString());
    f.SetSize(10);
    edit.SetFont(f);
    edit.resize(width, height);
    edit.show();
}
