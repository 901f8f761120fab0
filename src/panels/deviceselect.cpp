/*
 * Offers one button per device and hands back the chosen one's text. Devices are added before the
 * dialog is shown, and selectedDevice is read once it is accepted; Cancel rejects and leaves that
 * string untouched.
 */
#include "panels/deviceselect.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace {
// The device text kept apart from the button's label, where '&' means a mnemonic.
const char *const kDeviceProperty = "shelfwiseDevice";
}

DeviceSelect::DeviceSelect(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Select device"));
    auto *grid = new QGridLayout(this);
    m_label = new QLabel(this);
    grid->addWidget(m_label, 0, 0);

    m_devices = new QDialogButtonBox(Qt::Vertical, this);
    m_devices->setObjectName(QStringLiteral("devices"));
    grid->addWidget(m_devices, 1, 0, Qt::AlignHCenter);

    // A box of its own keeps Cancel out of m_devices, so it is neither counted in the label nor
    // delivered to clicked().
    auto *cancelBox = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this);
    grid->addWidget(cancelBox, 2, 0);

    connect(m_devices, &QDialogButtonBox::clicked, this, &DeviceSelect::clicked);
    connect(cancelBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void DeviceSelect::addDevice(const QIcon &icon, const QString &text, const QString &label)
{
    const QString shown = label.isEmpty() ? text : label;
    // Doubled, "R&D" shows as typed instead of underlining the D. The button has no parent until
    // addButton() takes ownership.
    auto *button = new QPushButton(icon, QString(shown).replace(QLatin1Char('&'), QLatin1String("&&")));
    button->setProperty(kDeviceProperty, text);
    // With ActionRole the box emits neither accepted nor rejected, so closing is left to
    // clicked().
    m_devices->addButton(button, QDialogButtonBox::ActionRole);
    m_label->setText(tr("%n storage(s) suitable for collection management were found.<br><b><center>Please "
                        "select one of them.</center></b><br>",
        nullptr, int(m_devices->buttons().size())));
    // Enter takes the first device: the buttons come after Cancel in the
    // focus chain, which would otherwise make Enter cancel.
    if (m_devices->buttons().size() == 1) {
        button->setDefault(true);
        button->setFocus();
    }
}

void DeviceSelect::clicked(QAbstractButton *b)
{
    const QVariant device = b->property(kDeviceProperty);
    // Set before accept(), which ends a running exec().
    selectedDevice = device.isValid() ? device.toString() : b->text();
    accept();
}
