#pragma once

#include "engine/CMessageSink.h"
#include "ui/CBatchSummary.h"

#include <QString>

// The engine's messages and the window's own: the summary of a batch and a question. The
// application shows them through one of these, so that tests can answer instead of a user.
class CWindowMessageSink : public tarvek::CMessageSink {
public:
    // One box for a whole batch, with a row for each file to look at. Returns the rows of
    // the results list that the user asked to have selected, or none.
    virtual QList<int> ShowSummary(const CBatchSummary& summary) = 0;
    // True for yes.
    virtual bool AskYesNo(const QString& strText) = 0;
};
