#pragma once

// The width of a results column sized to its content: room for its widest content and for
// its heading, with a margin of 15 pixels, and never less than 50.
int ColumnWidth(int nContentWidth, int nHeaderWidth);
