#include "ui/dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStringList>

void QtDialogs::Information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QGuiApplication::applicationDisplayName(), text);
}

void QtDialogs::Error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), text);
}

std::optional<QString> QtDialogs::OpenFile(QWidget* parent, const OpenDialogSettings& settings) {
    QString directory = settings.InitialDir;
    if (!settings.FileName.isEmpty()) {
        directory = QDir(directory).filePath(settings.FileName);
    }
    const QString path = QFileDialog::getOpenFileName(parent, settings.Title, directory,
                                                      QtFileFilter(settings.Filter));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

QString QtDialogs::DocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString QtFileFilter(const QString& filterList) {
    const QStringList parts = filterList.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            if (pattern == u"*.*") {
                pattern = QStringLiteral("*");
            }
        }
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters.join(u";;");
}
