#pragma once

#include "engine/CMessageSink.h"

#include <QString>

// The engine's messages and the window's own: the summary of a batch and a question. The
// application shows them through one of these, so that tests can answer instead of a user.
class CWindowMessageSink : public tarvek::CMessageSink {
public:
    // One box for a whole batch, strDetails behind its "Show Details..." button.
    virtual void ShowSummary(const QString& strText, const QString& strDetails) = 0;
    // True for yes.
    virtual bool AskYesNo(const QString& strText) = 0;
};
