#pragma once

#include <QDialog>

class QLineEdit;

// Says that nothing could be opened for an address or a path, and offers it to copy. It
// does not block: the user may keep it open while opening the place another way.
class CAddressBox : public QDialog {
    Q_OBJECT

public:
    CAddressBox(const QString& strText, const QString& strAddress, QWidget* pParent = nullptr);

    QString GetText() const;
    QString GetAddress() const;
    // Puts the address on the clipboard.
    void Copy();

private:
    QString m_strText;
    QLineEdit* m_pAddress;
};
