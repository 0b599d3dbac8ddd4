#pragma once

#include <QString>

class QFontMetrics;

// A path made to fit nWidth pixels by losing the middle of its folders, so that its file
// name stays whole: "/recordings/ses…/trial01.wdq". A file name too long by itself loses
// its own middle.
QString ElidePath(const QString& strPath, const QFontMetrics& metrics, int nWidth);
