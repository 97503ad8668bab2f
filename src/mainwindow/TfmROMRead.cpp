#include "TfmROMRead.h"

#include "QueryCatalogue.h"
#include "TFormMain.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace kalverin {

TfmROMRead::TfmROMRead(TFormMain *main)
    : QDialog(main), main_(main)
{
    setObjectName(QStringLiteral("TfmROMRead"));
    setWindowTitle(QStringLiteral("EPROM"));
    // Tool window without border icons: it closes only through Exit.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto *v = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lFName = new QLabel(this);
    lFName->setObjectName(QStringLiteral("lFName"));
    edFName = new QLineEdit(this);
    edFName->setObjectName(QStringLiteral("edFName"));
    edFName->setMinimumWidth(220);
    row->addWidget(lFName);
    row->addWidget(edFName, 1);
    v->addLayout(row);
    lInfo = new QLabel(this);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setAlignment(Qt::AlignCenter);
    lInfo->setWordWrap(true);
    lInfo->setMinimumHeight(32);
    v->addWidget(lInfo);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, kImageSize);
    Gauge1->setValue(0);
    v->addWidget(Gauge1);
    auto *buttons = new QHBoxLayout;
    btDownload = new QPushButton(this);
    btDownload->setObjectName(QStringLiteral("btDownload"));
    btSave = new QPushButton(this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btExit = new QPushButton(this);
    btExit->setObjectName(QStringLiteral("btExit"));
    for (QPushButton *b : {btDownload, btSave, btExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);
    connect(btDownload, &QPushButton::clicked, this, &TfmROMRead::btDownloadClick);
    connect(btSave, &QPushButton::clicked, this, &TfmROMRead::btSaveClick);
    connect(btExit, &QPushButton::clicked, this, &TfmROMRead::btExitClick);
    setCaptions();
}

bool TfmROMRead::rus() const { return isRussian(main_->interfaceLanguage()); }

void TfmROMRead::setCaptions()
{
    const bool r = rus();
    lFName->setText(r ? QStringLiteral("Имя файла EPROM") : QStringLiteral("EPROM file name"));
    btDownload->setText(r ? QStringLiteral("Скачать") : QStringLiteral("Download"));
    btSave->setText(r ? QStringLiteral("Сохранить") : QStringLiteral("Save"));
    btExit->setText(r ? QStringLiteral("Выход") : QStringLiteral("Exit"));
}

void TfmROMRead::showEvent(QShowEvent *e)
{
    setCaptions();
    lInfo->clear();
    QDialog::showEvent(e);
}

void TfmROMRead::prepare(const QString &fileBase)
{
    edFName->setText(fileBase + QStringLiteral(".bin"));
    Gauge1->setValue(0);
    lInfo->clear();
    btSave->setEnabled(false);
}

int TfmROMRead::progress() const { return Gauge1->value(); }
QString TfmROMRead::statusText() const { return lInfo->text(); }

void TfmROMRead::setProgress(int bytes) { Gauge1->setValue(std::min(bytes, kImageSize)); }

void TfmROMRead::downloadComplete(const QByteArray &image)
{
    image_ = image;
    Gauge1->setValue(kImageSize);
    lInfo->setText(rus() ? QStringLiteral("Процесс успешно завершен") : QStringLiteral("Process done"));
    btSave->setEnabled(true);
    QApplication::beep();
}

void TfmROMRead::connectionEnded()
{
    if (!isVisible() || Gauge1->value() <= 0)
        return;
    lInfo->setText(rus() ? QStringLiteral("Не удалось скачать EPROM!") : QStringLiteral("Download failure!"));
    Gauge1->setValue(0);
}

void TfmROMRead::btDownloadClick()
{
    main_->flags().ClearPending = false;
    lInfo->setText(rus() ? QStringLiteral("Производится выгрузка EPROM, пожалуйста подождите...")
                         : QStringLiteral("EPROM downloading, wait please..."));
    main_->QListClear();
    const int ecu = main_->detectedEcuType();
    for (const TQueryRec &q : epromReadPlan(static_cast<EcuType>(ecu)))
        main_->QListAdd(q);
    main_->QListAdd(qAck);
    emit main_->epromDownloadStarted(ecu);   // the interpreter sets its count to 0
    main_->QueryPut();
}

QString TfmROMRead::infoFileName(const QString &imageName)
{
    // The last three characters give way to "txt", whatever they are.
    return imageName.left(std::max<qsizetype>(0, imageName.size() - 3)) + QStringLiteral("txt");
}

QString TfmROMRead::infoText() const
{
    auto field = [this](const char *name) {
        auto *e = main_->findChild<QLineEdit *>(QString::fromLatin1(name));
        return e ? e->text() : QString();
    };
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("ECU: \t\t") + field("edECU") + crlf
        + QStringLiteral("Engine: \t\t") + field("edEngine") + crlf
        + QStringLiteral("Alpha Code: \t") + field("edACode") + crlf
        + QStringLiteral("Bosch#: \t\t") + field("edBoschN") + crlf
        + QStringLiteral("GM#: \t\t") + field("edGMN") + crlf
        + QStringLiteral("EPROM#: \t") + field("edEPROM");
}

bool TfmROMRead::saveImage(const QString &name, const QByteArray &image, const QString &infoText,
                           QString *error)
{
    // Each file goes to a temporary file first and replaces the target only
    // when completely written.
    QSaveFile img(name);
    QByteArray bytes = image.left(kImageSize);
    if (bytes.size() < kImageSize)
        bytes.append(QByteArray(kImageSize - bytes.size(), '\0'));
    if (!img.open(QIODevice::WriteOnly) || img.write(bytes) != bytes.size() || !img.commit()) {
        if (error)
            *error = img.errorString();
        return false;
    }
    QSaveFile info(infoFileName(name));
    const QByteArray text = infoText.toUtf8();
    if (!info.open(QIODevice::WriteOnly) || info.write(text) != text.size() || !info.commit()) {
        if (error)
            *error = info.errorString();
        return false;
    }
    return true;
}

void TfmROMRead::btSaveClick()
{
    const QString name = edFName->text();
    if (name.trimmed().isEmpty())
        return;
    const bool r = rus();
    if (QFileInfo::exists(name)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("EPROM"),
                        r ? QStringLiteral("Файл ") + name + QStringLiteral(" существует. Перезаписать?")
                          : QStringLiteral("File ") + name + QStringLiteral(" exists. Overwrite?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("overwriteQuestion"));
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
        // The old file is replaced atomically by the save below rather than
        // deleted first, so a failed write keeps it.
    }
    QString err;
    if (!saveImage(name, image_, infoText(), &err)) {
        lInfo->setText((r ? QStringLiteral("Не удалось сохранить файл ") : QStringLiteral("Could not save file "))
                       + name + QStringLiteral(": ") + err);
        return;
    }
    lInfo->setText((r ? QStringLiteral("EPROM сохранена в файл ") : QStringLiteral("EPROM was saved in file "))
                   + name);
}

void TfmROMRead::btExitClick()
{
    main_->flags().ClearPending = true;
    QDialog::accept();
}

void TfmROMRead::reject() { btExitClick(); }

} // namespace kalverin
