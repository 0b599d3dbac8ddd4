#pragma once

#include <QList>
#include <QStringList>

// A file of a batch that did not simply convert: failed, or converted with a warning.
struct CSummaryRow {
    QString m_strSource;
    QString m_strResult;
    QStringList m_messages;
    // Its row in the results list.
    int m_nRecord = -1;
    // Not converted.
    bool m_bFailed = false;
};

// What the end of a batch with failures tells: a line, and a row for each file to look at.
struct CBatchSummary {
    QString m_strText;
    QList<CSummaryRow> m_rows;
};
