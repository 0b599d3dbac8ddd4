#pragma once

#include <QString>

class QAction;
class QObject;

// A command named strName, with its status-bar prompt and, after "\n", its tool tip.
QAction* MakeCommand(QObject* pParent, const QString& strName, const QString& strText,
                     const QString& strPromptAndTip, const QString& strWhatsThis = QString());
