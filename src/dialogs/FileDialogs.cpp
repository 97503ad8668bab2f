#include "FileDialogs.h"

#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace kalverin {

namespace {

// Qt's dialog builds its list late and may bring back the column widths of
// an earlier run: the columns are set once it shows.
class ColumnFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *dlg = qobject_cast<QFileDialog *>(o))
                fit(*dlg);
        return QObject::eventFilter(o, e);
    }

private:
    static void fit(QFileDialog &dlg)
    {
        auto *view = dlg.findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view || !view->header())
            return;
        // Size, kind and date as wide as their longest entry and heading
        // ("Änderungsdatum"), the name the rest.
        QHeaderView *h = view->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        if (h->count() > 0)
            h->setSectionResizeMode(0, QHeaderView::Stretch);
    }
};

} // namespace

QSize fileDialogSize(const QSize &available)
{
    const QSize wanted = QSize(900, 560).expandedTo(available * 0.75);
    return wanted.boundedTo(available);
}

QString runFileDialog(QWidget *parent, const FileDialogRequest &request)
{
    QFileDialog dlg(parent, request.title, request.start, request.filter);
    if (!request.objectName.isEmpty())
        dlg.setObjectName(request.objectName);
    dlg.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (request.qtOwn)
        dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setViewMode(QFileDialog::Detail);
    if (request.prepare)
        request.prepare(dlg);
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dlg.resize(fileDialogSize(screen->availableGeometry().size()));
    ColumnFitter fitter;
    dlg.installEventFilter(&fitter);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

} // namespace kalverin
