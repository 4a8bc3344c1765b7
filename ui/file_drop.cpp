// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#include "ui/file_drop.h"

#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QWidget>
#include <utility>

namespace {

class FileDropFilter : public QObject {
  public:
    FileDropFilter(QObject* parent, std::function<bool()> busy,
                   std::function<void(const QString&)> take)
        : QObject(parent), busy_(std::move(busy)), take_(std::move(take)) {}

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove:
                Accept(static_cast<QDropEvent*>(event));
                return true;
            case QEvent::Drop:
                Take(static_cast<QDropEvent*>(event));
                return true;
            default:
                return false;
        }
    }

  private:
    void Accept(QDropEvent* event) const {
        const Qt::DropActions offered = event->possibleActions();
        if (busy_() || !DroppedFile(event->mimeData()) ||
            !(offered & (Qt::CopyAction | Qt::LinkAction))) {
            event->ignore();
            return;
        }
        event->setDropAction(offered.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::LinkAction);
        event->accept();
    }

    void Take(QDropEvent* event) const {
        Accept(event);
        if (event->isAccepted()) {
            take_(*DroppedFile(event->mimeData()));
        }
    }

    const std::function<bool()> busy_;
    const std::function<void(const QString&)> take_;
};

}  // namespace

std::optional<QString> DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    QString path = urls.front().toLocalFile();
    if (QFileInfo(path).isDir()) {
        return std::nullopt;
    }
    return path;
}

// The window owns the filter, as Qt's parent, and deletes it with itself.
void LetFilesDropOn(QWidget* window, QLineEdit* nameField, std::function<bool()> busy,
                    std::function<void(const QString&)> take) {
    auto* filter = new FileDropFilter(window, std::move(busy), std::move(take));
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    nameField->installEventFilter(filter);
}  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): the analyzer knows no Qt parents
