#pragma once

#include "ui/CBatchSummary.h"

#include <QDialog>

class QSettings;
class QStandardItemModel;
class QTreeView;

// The end of a batch with failures: its line over a table of the files to look at (file,
// result, messages), in the order given until the user sorts it by a column; it grows
// with the dialog and copies as tab-separated text. "Select in List" ends it with
// kSelectInList. The dialog's size is kept in the settings.
class CSummaryDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kSelectInList = 2;

    CSummaryDlg(const CBatchSummary& summary, QSettings& settings, QWidget* pParent = nullptr);

    QTreeView* Table() const { return m_pTable; }
    // The table as shown, in its present order: a line of headings, then a line a file,
    // tabs between the columns and "; " between the messages of a file.
    QString GetTableText() const;
    void Copy();
    // The results-list rows of the files that failed.
    QList<int> GetRecordsToSelect() const;

    void done(int nResult) override;

private:
    QSettings& m_settings;
    QStandardItemModel* m_pModel;
    QTreeView* m_pTable;
};
