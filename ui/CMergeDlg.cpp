#include "ui/CMergeDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CMergeDlg::CMergeDlg(ChooseTrialFn chooseTrial, ChooseRecordingsFn chooseRecordings, QWidget* pParent)
    : QDialog(pParent), m_chooseTrial(std::move(chooseTrial)), m_chooseRecordings(std::move(chooseRecordings))
{
    setWindowTitle(tr("Merge into Trial"));
    setWhatsThis(tr("Merge into Trial: each recording's channels are added to a copy of the trial, "
                    "aligned in time and at the trial's analog rate, written where the recording's "
                    "C3D file would go."));

    m_pTrial = new QLineEdit;
    m_pTrial->setObjectName(QStringLiteral("trial"));
    m_pTrial->setPlaceholderText(tr("The motion-capture trial (a C3D file)"));
    auto* pBrowse = new QPushButton(tr("&Browse..."));
    m_pRecordings = new QListWidget;
    m_pRecordings->setObjectName(QStringLiteral("recordings"));
    m_pRecordings->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* pAdd = new QPushButton(tr("&Add..."));
    auto* pRemove = new QPushButton(tr("&Remove"));

    auto* pFiles = new QGridLayout;
    auto* pTrialLabel = new QLabel(tr("&Trial:"));
    pTrialLabel->setBuddy(m_pTrial);
    auto* pRecordingsLabel = new QLabel(tr("R&ecordings:"));
    pRecordingsLabel->setBuddy(m_pRecordings);
    pFiles->addWidget(pTrialLabel, 0, 0);
    pFiles->addWidget(m_pTrial, 0, 1);
    pFiles->addWidget(pBrowse, 0, 2);
    pFiles->addWidget(pRecordingsLabel, 1, 0, Qt::AlignTop);
    pFiles->addWidget(m_pRecordings, 1, 1, 3, 1);
    m_pRecordings->setMinimumHeight(m_pRecordings->fontMetrics().height() * 5);
    pFiles->addWidget(pAdd, 1, 2);
    pFiles->addWidget(pRemove, 2, 2);

    m_pAtStart = new QRadioButton(tr("First sample at the trial's &first frame"));
    m_pAtOffset = new QRadioButton(tr("First sample &later by (negative: earlier):"));
    m_pBySync = new QRadioButton(tr("By a &sync pulse in the recording's channel:"));
    m_pAtStart->setChecked(true);
    m_pOffset = new QDoubleSpinBox;
    m_pOffset->setObjectName(QStringLiteral("offset"));
    m_pOffset->setRange(-86400, 86400);
    m_pOffset->setDecimals(4);
    m_pOffset->setSingleStep(0.01);
    m_pOffset->setSuffix(tr(" s"));
    m_pSync = new QLineEdit;
    m_pSync->setObjectName(QStringLiteral("sync"));
    m_pSync->setPlaceholderText(tr("e.g. Trigger, 8@2.5 or Trigger=Sync"));
    m_pSync->setToolTip(tr("channel[@level][=trial's channel[@level]]: the first rising edge of the "
                           "recording's channel (its number or label) through "
                           "the level (default: halfway between its least and greatest value) lies at the "
                           "trial's first frame, or at the same edge in the trial's channel"));
    auto* pPlace = new QGroupBox(tr("Place each recording"));
    auto* pPlaceLayout = new QGridLayout(pPlace);
    pPlaceLayout->addWidget(m_pAtStart, 0, 0, 1, 2);
    pPlaceLayout->addWidget(m_pAtOffset, 1, 0);
    pPlaceLayout->addWidget(m_pOffset, 1, 1);
    pPlaceLayout->addWidget(m_pBySync, 2, 0);
    pPlaceLayout->addWidget(m_pSync, 2, 1);
    pPlaceLayout->setColumnStretch(1, 1);
    m_pSync->setMinimumWidth(m_pSync->fontMetrics().horizontalAdvance(m_pSync->placeholderText()) + 16);

    m_pError = new QLabel;
    m_pError->setObjectName(QStringLiteral("error"));
    m_pError->setWordWrap(true);
    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    MergeButton()->setText(tr("&Merge"));

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pFiles);
    pLayout->addWidget(pPlace);
    pLayout->addWidget(m_pError);
    pLayout->addWidget(m_pButtons);

    connect(pBrowse, &QPushButton::clicked, this, &CMergeDlg::OnBrowseTrial);
    connect(pAdd, &QPushButton::clicked, this, &CMergeDlg::OnAddRecordings);
    connect(pRemove, &QPushButton::clicked, this, &CMergeDlg::OnRemoveRecordings);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pTrial, &QLineEdit::textChanged, this, &CMergeDlg::UpdateState);
    connect(m_pSync, &QLineEdit::textChanged, this, &CMergeDlg::UpdateState);
    for (QRadioButton* pButton : {m_pAtStart, m_pAtOffset, m_pBySync})
        connect(pButton, &QRadioButton::toggled, this, &CMergeDlg::UpdateState);
    // Typing into a field chooses its way of placing.
    connect(m_pOffset, &QDoubleSpinBox::valueChanged, this, [this] { m_pAtOffset->setChecked(true); });
    connect(m_pSync, &QLineEdit::textEdited, this, [this] { m_pBySync->setChecked(true); });
    UpdateState();
}

QPushButton* CMergeDlg::MergeButton() const
{
    return m_pButtons->button(QDialogButtonBox::Ok);
}

void CMergeDlg::SetTrial(const QString& strTrial)
{
    m_pTrial->setText(QDir::toNativeSeparators(strTrial));
}

void CMergeDlg::AddRecordings(const QStringList& recordings)
{
    for (const QString& strPath : recordings)
        if (m_pRecordings->findItems(QDir::toNativeSeparators(strPath), Qt::MatchExactly).isEmpty())
            m_pRecordings->addItem(QDir::toNativeSeparators(strPath));
    UpdateState();
}

std::optional<CMergeChoice> CMergeDlg::GetChoice(QString* pError) const
{
    CMergeChoice choice;
    choice.m_strTrial = QDir::fromNativeSeparators(m_pTrial->text().trimmed());
    for (int i = 0; i < m_pRecordings->count(); ++i)
        choice.m_recordings.append(QDir::fromNativeSeparators(m_pRecordings->item(i)->text()));
    std::string strError;
    if (m_pAtOffset->isChecked()) {
        choice.m_rule.m_eKind = tarvek::CAlignmentRule::EKind::Offset;
        choice.m_rule.m_fOffset = m_pOffset->value();
    } else if (m_pBySync->isChecked()) {
        const QString strSync = m_pSync->text().trimmed();
        if (strSync.isEmpty())
            return std::nullopt;
        if (!tarvek::CAlignmentRule::ParseSync(strSync.toStdString(), choice.m_rule, strError)) {
            if (pError)
                *pError = tr("Sync: %1").arg(QString::fromStdString(strError));
            return std::nullopt;
        }
    }
    if (choice.m_strTrial.isEmpty() || choice.m_recordings.isEmpty())
        return std::nullopt;
    return choice;
}

void CMergeDlg::OnBrowseTrial()
{
    if (const std::optional<QString> strTrial = m_chooseTrial(this))
        SetTrial(*strTrial);
}

void CMergeDlg::OnAddRecordings()
{
    if (const std::optional<QStringList> recordings = m_chooseRecordings(this))
        AddRecordings(*recordings);
}

void CMergeDlg::OnRemoveRecordings()
{
    qDeleteAll(m_pRecordings->selectedItems());
    UpdateState();
}

void CMergeDlg::UpdateState()
{
    QString strError;
    const bool bReady = GetChoice(&strError).has_value();
    m_pError->setText(strError);
    m_pError->setVisible(!strError.isEmpty());
    MergeButton()->setEnabled(bReady);
}
