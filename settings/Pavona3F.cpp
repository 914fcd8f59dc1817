#include "Pavona3F.h"

#include "FolderHint.h"
#include "QtButtonDirOpen.h"
#include "QtOutlinedLabel.h"
#include "book/PageFont.h"
#include "book/QtBook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QtConcurrent>

namespace
{

constexpr int kQuietTimeMs = 500;
const char *const kWhiteText = "QLabel { color : white; }";

QLabel *createOverlayLabel(const QString &_sText, const QFont &_font, QWidget *_pParent)
{
    // Outlined, so that the white lines read over the white pages and photos beneath them.
    auto *pLabel = new QtOutlinedLabel(_sText, _pParent);
    pLabel->setStyleSheet(kWhiteText);
    pLabel->setFont(_font);
    return pLabel;
}

QFont overlayFont(const int &_iPixelSize, const QString &_sFamily = QString(),
                  const int &_iWeight = -1)
{
    QFont font;
    if (!_sFamily.isEmpty())
        font.setFamily(_sFamily);
    if (_iWeight >= 0)
        font.setWeight(_iWeight);
    font.setPixelSize(_iPixelSize);
    return font;
}

// Why the settings file could not be written, in the system's own words where it has them.
QString writeFailureReason(const QString &_sIniFile)
{
    const QFileInfo info(_sIniFile);
    if (info.exists() || info.isSymLink()) {
        QFile file(_sIniFile);
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return info.isSymLink() ? QString("It is a link to \"%1\": %2")
                                          .arg(info.symLinkTarget(), file.errorString())
                                    : file.errorString();
    }
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QString("The folder \"%1\" does not exist.").arg(folder.filePath());
    if (!folder.isWritable())
        return QString("The folder \"%1\" is read-only.").arg(folder.filePath());
    return "The system gave no reason.";
}

} // namespace

Pavona3F::Pavona3F(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Settings");
    QWidget *pPreviewBox = createPreviewBox();
    QWidget *pFolderBox = createFolderBox();
    QWidget *pButtonBox = createButtonBox();
    auto *pLayout = new QGridLayout(this);
    pLayout->addWidget(pPreviewBox, 0, 0, 1, 7);
    pLayout->addWidget(pFolderBox, 1, 0, 1, 7);
    pLayout->addWidget(pButtonBox, 2, 0, 1, 7);
    fixSize();
    createOverlay();
}

Pavona3F::~Pavona3F() = default;

QWidget *Pavona3F::createPreviewBox()
{
    auto *pBox = new QGroupBox(this);
    pBook = new QtBook(pBox);
    auto *pLayout = new QGridLayout(pBox);
    pLayout->addWidget(pBook, 0, 0);
    return pBox;
}

QWidget *Pavona3F::createFolderBox()
{
    auto *pBox = new QGroupBox(this);
    auto *pLabel = new QLabel("Image directory:", pBox);
    auto *pLineEdit = new QLineEdit(pBook->filePath(), pBox);
    connect(pLineEdit, SIGNAL(textChanged(const QString &)), this,
            SLOT(slotLineEditDir(const QString &)));
    pLineEditTimer = new QTimer(this);
    pLineEditTimer->setInterval(kQuietTimeMs);
    pLineEditTimer->setSingleShot(true);
    connect(pLineEditTimer, SIGNAL(timeout()), this, SLOT(slotLineEditTimer()));
    auto *pButton = new QtButtonDirOpen("Open image directory", pLineEdit, this);
    auto *pLayout = new QGridLayout(pBox);
    pLayout->addWidget(pLabel, 0, 0);
    pLayout->addWidget(pLineEdit, 0, 1);
    pLayout->addWidget(pButton, 0, 2);
    pLayout->addWidget(createFolderHint(pBox), 1, 0, 1, 3);
    pLayout->addLayout(createSettingRows(pBox), 2, 0, 1, 3);
    checkFolder();
    return pBox;
}

QWidget *Pavona3F::createFolderHint(QWidget *_pParent)
{
    pLabelHint = new QLabel(_pParent);
    pLabelHint->setObjectName("folderHint");
    // Quiet: in the grey of disabled text.
    QPalette palette = pLabelHint->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    pLabelHint->setPalette(palette);
    // Its line is kept whether it shows a hint or not, so that the dialog never changes size.
    pLabelHint->setMinimumHeight(pLabelHint->fontMetrics().height());
    pLabelHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pHintWatcher = new QFutureWatcher<QString>(this);
    connect(pHintWatcher, SIGNAL(finished()), this, SLOT(slotFolderHint()));
    return pLabelHint;
}

QLayout *Pavona3F::createSettingRows(QWidget *_pParent)
{
    auto *pLayout = new QGridLayout;
    const std::vector<SaverSettings::Row> &vRows = SaverSettings::rows();
    for (size_t i = 0; i < vRows.size(); ++i) {
        const SaverSettings::Row &row = vRows[i];
        const int iLine = int(i / 2);
        const int iColumn = int(i % 2) * 2;
        QWidget *pField = createSettingField(row, _pParent);
        // A check box carries its own text; another field stands after its label.
        if (row.kind == SaverSettings::Row::Kind::Flag) {
            pLayout->addWidget(pField, iLine, iColumn, 1, 2);
            continue;
        }
        auto *pLabel = new QLabel(row.sLabel, _pParent);
        pLabel->setBuddy(pField);
        pLayout->addWidget(pLabel, iLine, iColumn);
        pLayout->addWidget(pField, iLine, iColumn + 1);
    }
    return pLayout;
}

QWidget *Pavona3F::createSettingField(const SaverSettings::Row &_row, QWidget *_pParent)
{
    const int iValue = _row.get(pBook->saverSettings());
    const auto take = [this, &_row](const int &_iValue) { takeSetting(_row, _iValue); };
    QWidget *pField = nullptr;
    switch (_row.kind) {
    case SaverSettings::Row::Kind::Flag: {
        auto *pCheckBox = new QCheckBox(_row.sLabel, _pParent);
        pCheckBox->setChecked(iValue != 0);
        connect(pCheckBox, &QCheckBox::toggled, this, take);
        pField = pCheckBox;
        break;
    }
    case SaverSettings::Row::Kind::Choice: {
        auto *pComboBox = new QComboBox(_pParent);
        for (const SaverSettings::Row::Choice &choice : _row.vChoices)
            pComboBox->addItem(choice.sLabel);
        pComboBox->setCurrentIndex(iValue);
        connect(pComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, take);
        pField = pComboBox;
        break;
    }
    case SaverSettings::Row::Kind::Number: {
        auto *pSpinBox = new QSpinBox(_pParent);
        pSpinBox->setRange(_row.iMin, _row.iMax);
        pSpinBox->setValue(iValue);
        connect(pSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, take);
        pField = pSpinBox;
        break;
    }
    }
    // Named after its key, for those who look for it (tests, accessibility tools).
    pField->setObjectName(_row.sKey);
    return pField;
}

void Pavona3F::takeSetting(const SaverSettings::Row &_row, const int &_iValue)
{
    // As the folder is: from the preview's next turn on, and written only on OK.
    SaverSettings settings = pBook->saverSettings();
    _row.set(settings, _iValue);
    const bool bOtherPictures =
        PictureFolder::Scope::of(settings) != PictureFolder::Scope::of(pBook->saverSettings());
    pBook->setSaverSettings(settings);
    // Sub-folders and formats decide whether the folder holds pictures.
    if (bOtherPictures)
        checkFolder();
}

QWidget *Pavona3F::createButtonBox()
{
    auto *pBox = new QDialogButtonBox(Qt::Horizontal, this);
    QPushButton *pCancel = pBox->addButton(QDialogButtonBox::Cancel);
    QPushButton *pOk = pBox->addButton(QDialogButtonBox::Ok);
    const QStyle *pStyle = QApplication::style();
    pCancel->setIcon(pStyle->standardIcon(QStyle::SP_DialogCancelButton));
    connect(pCancel, SIGNAL(clicked()), this, SLOT(reject()));
    pOk->setIcon(pStyle->standardIcon(QStyle::SP_DialogOkButton));
    connect(pOk, SIGNAL(clicked()), this, SLOT(slotOk()));
    return pBox;
}

void Pavona3F::fixSize()
{
    // The extra width gives the preview a wider look than the laid-out size would.
    adjustSize();
    setFixedWidth(width() * 12 / 10);
    setFixedHeight(height());
}

void Pavona3F::createOverlay()
{
    // Read after the size is fixed: the overlay plays no part in it.
    const int iDpi = logicalDpiY();
    QLabel *vecLabels[] = {
        createOverlayLabel(QCoreApplication::applicationName(),
                           overlayFont(iDpi / 4, kPageFontFamily, QFont::Bold), pBook),
        createOverlayLabel("The Pavona developers", overlayFont(iDpi / 5, kPageFontFamily), pBook),
        createOverlayLabel("Makers of a quiet screen saver", overlayFont(iDpi / 7), pBook),
        createOverlayLabel("Pictures on the pages of a book\nturning in OpenGL",
                           overlayFont(iDpi / 7), pBook),
        createOverlayLabel("pavona@example.org", overlayFont(iDpi / 7), pBook),
    };
    vecLabels[3]->setAlignment(Qt::AlignCenter);
    auto *pLayout = new QGridLayout(pBook);
    for (int i = 0; i < 5; ++i)
        pLayout->addWidget(vecLabels[i], i, 0, Qt::AlignCenter);
}

void Pavona3F::slotLineEditDir(const QString &_sFilePath)
{
    sLineEditDir = _sFilePath;
    pLineEditTimer->start();
}

void Pavona3F::slotLineEditTimer()
{
    pBook->setFilePath(sLineEditDir);
    checkFolder();
}

void Pavona3F::checkFolder()
{
    scopeHint = PictureFolder::Scope::of(pBook->saverSettings());
    if (!pHintWatcher->isRunning())
        startFolderCheck();
}

void Pavona3F::startFolderCheck()
{
    scopeChecked = scopeHint;
    pHintWatcher->setFuture(QtConcurrent::run(&FolderHint::forFolder, scopeChecked));
}

void Pavona3F::slotFolderHint()
{
    // A newer text came while the disk answered: that one is the one to tell about.
    if (scopeChecked != scopeHint) {
        startFolderCheck();
        return;
    }
    pLabelHint->setText(pHintWatcher->result());
}

void Pavona3F::slotOk()
{
    // A text still in its quiet time is the folder the user confirms.
    if (pLineEditTimer->isActive()) {
        pLineEditTimer->stop();
        slotLineEditTimer();
    }
    if (pBook->writeSettings()) {
        accept();
        return;
    }
    // Closing as if saved would lose the folder silently; stay open so that the user can
    // mend the cause and press OK again, or cancel.
    const QString sIniFile = pBook->iniFile();
    QMessageBox::warning(
        this, windowTitle(),
        QString("The settings could not be saved to the file\n%1\n\n%2\n\n"
                "Mend the cause and press OK again, or press Cancel.")
            .arg(QDir::toNativeSeparators(sIniFile), writeFailureReason(sIniFile)));
}
