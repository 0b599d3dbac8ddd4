#pragma once

#include "ui/CMergeChoice.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// Asks for a trial C3D file, the recordings to merge into it and how to place them: at
// the trial's first frame, after an offset, or by a sync pulse. Merge is enabled once a
// trial and a recording are chosen and the sync text reads.
class CMergeDlg : public QDialog {
    Q_OBJECT

public:
    // Open dialogs for the trial and for recordings; in tests, anything that answers.
    using ChooseTrialFn = std::function<std::optional<QString>(QWidget*)>;
    using ChooseRecordingsFn = std::function<std::optional<QStringList>(QWidget*)>;

    CMergeDlg(ChooseTrialFn chooseTrial, ChooseRecordingsFn chooseRecordings, QWidget* pParent = nullptr);

    void SetTrial(const QString& strTrial);
    void AddRecordings(const QStringList& recordings);
    // Null when the form does not make a merge yet; strError then says why, if the form
    // holds something that cannot be read.
    std::optional<CMergeChoice> GetChoice(QString* pError = nullptr) const;

    QLineEdit* TrialEdit() const { return m_pTrial; }
    QListWidget* RecordingList() const { return m_pRecordings; }
    QRadioButton* StartButton() const { return m_pAtStart; }
    QRadioButton* OffsetButton() const { return m_pAtOffset; }
    QRadioButton* SyncButton() const { return m_pBySync; }
    QDoubleSpinBox* OffsetBox() const { return m_pOffset; }
    QLineEdit* SyncEdit() const { return m_pSync; }
    QPushButton* MergeButton() const;

private:
    void OnBrowseTrial();
    void OnAddRecordings();
    void OnRemoveRecordings();
    void UpdateState();

    ChooseTrialFn m_chooseTrial;
    ChooseRecordingsFn m_chooseRecordings;
    QLineEdit* m_pTrial;
    QListWidget* m_pRecordings;
    QRadioButton* m_pAtStart;
    QRadioButton* m_pAtOffset;
    QRadioButton* m_pBySync;
    QDoubleSpinBox* m_pOffset;
    QLineEdit* m_pSync;
    QLabel* m_pError;
    QDialogButtonBox* m_pButtons;
};
