// Changing the display mode while the game runs (the window commands and the
// options screen): the modes are offered from the asked depth upwards, the
// display takes the first it can set, and a window is the last resort.
#pragma once

class CDisplay;

// Depth 0 asks for the window; 16 (and any other value), 24 and 32 for full
// screen at that depth or, failing that, a deeper one. Answers the depth
// the display ended in: the screen's depth in full screen, 0 in a window.
int SetDisplayMode(CDisplay& display, int depth);
