#pragma once

#include "ui/CRecordNotes.h"
#include "ui/cdxCSizingFormView.h"

namespace tarvek {
class CRecordList;
}
class CChannelPane;
class CResultsList;
class CResultsModel;
class QLabel;
class QSplitter;

// The results view: one row per conversion of this run, in conversion order, with the
// source, the target and the result; under the list the details of the selected row,
// and below them, in the same splitter, the channels of its C3D file when it was written.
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

    CResultsList* ResultList() const { return m_resultList; }
    QLabel* DetailsLine() const { return m_pDetails; }
    QSplitter* Splitter() const { return m_pSplitter; }
    CChannelPane* ChannelPane() const { return m_pChannels; }

signals:
    // The record of the selected row, or -1 when none is.
    void RecordSelected(int nRecord);
    // The C3D file of the selected row when it was written, otherwise empty.
    void ConvertedFileSelected(const QString& strTarget);

private:
    void OnCurrentRowChanged();

    CResultsModel* m_pModel;
    // Marks the lower right corner of the smallest size at which the list is laid out.
    QLabel* m_marker;
    QSplitter* m_pSplitter;
    CResultsList* m_resultList;
    QLabel* m_pDetails;
    CChannelPane* m_pChannels;
    bool m_bInitialized = false;
};
