/*
 * Builds a command owned by pParent: the text before the first newline becomes the status-bar
 * prompt and the rest the tool tip; with no newline, left(-1) gives the whole text as the prompt
 * and no tool tip is set.
 */
#include "ui/MakeCommand.h"

#include <QAction>

QAction* MakeCommand(QObject* pParent, const QString& strName, const QString& strText,
                     const QString& strPromptAndTip, const QString& strWhatsThis)
{
    auto* pAction = new QAction(strText, pParent);
    pAction->setObjectName(strName);
    const qsizetype nNewLine = strPromptAndTip.indexOf(u'\n');
    pAction->setStatusTip(strPromptAndTip.left(nNewLine));
    if (nNewLine >= 0)
        pAction->setToolTip(strPromptAndTip.mid(nNewLine + 1));
    pAction->setWhatsThis(strWhatsThis);
    return pAction;
}
