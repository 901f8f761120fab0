#pragma once
// The small dialog that lets the user pick one of several reader storages
// found at once (internal memory and SD card, or two readers).

#include <QDialog>
#include <QString>

class QAbstractButton;
class QDialogButtonBox;
class QIcon;
class QLabel;

class DeviceSelect : public QDialog
{
    Q_OBJECT
public:
    explicit DeviceSelect(QWidget *parent = nullptr);

    // One push button per device, in the order added; `label` is what the
    // button says (the device text when empty).
    void addDevice(const QIcon &icon, const QString &text, const QString &label = QString());

    QString selectedDevice; // the chosen button's device text; empty until one is clicked

public Q_SLOTS:
    void clicked(QAbstractButton *b);

private:
    QDialogButtonBox *m_devices = nullptr; // owned by the dialog
    QLabel *m_label = nullptr; // owned by the dialog; says how many were found
};
