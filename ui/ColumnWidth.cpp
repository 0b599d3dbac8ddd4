/*
 * Pads both widths by 15 and keeps the largest, never below 50.
 */
#include "ui/ColumnWidth.h"

#include <algorithm>

int ColumnWidth(int nContentWidth, int nHeaderWidth)
{
    return std::max({nContentWidth + 15, nHeaderWidth + 15, 50});
}
