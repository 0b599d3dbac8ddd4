#pragma once

#include "ui/CDetailsDlg.h"
#include "ui/CRecordNotes.h"
#include "ui/cdxCSizingFormView.h"

#include <QPointer>

namespace tarvek {
class CRecordList;
}
class CChannelPane;
class CElidedLabel;
class CResultsList;
class CResultsModel;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QSettings;
class QSplitter;

// The results view: one row per conversion of this run, in conversion order, with the
// source, the target and the result; under the list a line with the details of the
// selected row, and below them, in the same splitter, the channels of its C3D file when it
// was written.
class CTarvekView : public cdxCSizingFormView {
    Q_OBJECT

public:
    // notes[i] belongs to record i.
    CTarvekView(const tarvek::CRecordList& records, const QList<CRecordNotes>& notes,
                QWidget* pParent = nullptr);

    // Sets up the layout once; later calls do nothing.
    void OnInitialUpdate() override;
    // Shows what changed in the records: new rows, or an emptied list.
    void OnUpdate() override;

    // Selects the rows of these records and shows the first.
    void SelectRecords(const QList<int>& records);
    // Opens, or brings up, the dialog with everything the row knows.
    void ShowDetails(int nRecord);

    // The splitter and the columns' shares of the width.
    void SaveState(QSettings& settings) const;
    void RestoreState(const QSettings& settings);

    CResultsList* ResultList() const { return m_resultList; }
    // One line, whatever the row said; the whole of it is in its tool tip.
    CElidedLabel* DetailsLine() const { return m_pDetails; }
    QAbstractButton* DetailsButton() const { return m_pDetailsButton; }
    CDetailsDlg* GetDetailsDialog() const { return m_pDetailsDlg; }
    QSplitter* Splitter() const { return m_pSplitter; }
    CChannelPane* ChannelPane() const { return m_pChannels; }
    // The channel pane scrolls in it when the splitter leaves it too little room.
    QScrollArea* ChannelArea() const { return m_pChannelArea; }

signals:
    // The record of the selected row, or -1 when none is.
    void RecordSelected(int nRecord);
    // The C3D file of the selected row when it was written or shown, otherwise empty.
    void ConvertedFileSelected(const QString& strTarget);

private:
    void OnCurrentRowChanged();

    CResultsModel* m_pModel;
    // Marks the lower right corner of the smallest size at which the list is laid out.
    QLabel* m_marker;
    QSplitter* m_pSplitter;
    CResultsList* m_resultList;
    CElidedLabel* m_pDetails;
    QAbstractButton* m_pDetailsButton;
    CChannelPane* m_pChannels;
    QScrollArea* m_pChannelArea;
    QPointer<CDetailsDlg> m_pDetailsDlg;
    bool m_bInitialized = false;
};
