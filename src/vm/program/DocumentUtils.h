#pragma once

#include "bean/AttachmentsBean.h"
#include "bean/AudioBean.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// Opens an episode's attachments: one straight in the browser, several from a
// chooser sheet. The decisions are plain functions so they can be checked
// without a window.
class DocumentUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum class RowAction { OpenDocument, ExternalBrowser, ErrorSnackBar };

    static DocumentUtils &instance();
    static DocumentUtils *create(QQmlEngine *, QJSEngine *);

    static const QString kSheetQml;

    Q_INVOKABLE void openEpisodeDocuments(const AudioBean &episode);

    // The first present of fullUrl, externalUrl and url (an empty present
    // value counts as present).
    static std::optional<QString> attachmentAddress(const AttachmentsBean &attachment);
    // The row's name; position counts from 1.
    static QString displayName(const AttachmentsBean &attachment, int position);
    // "pdf", "web", "doc", "txt" or "file", by the lower-cased name.
    static QString documentIcon(const QString &name);
    static RowAction rowAction(const AttachmentsBean &attachment, const QString &displayName);
    static QString episodeTitle(const AudioBean &episode);

    // What a tap on a sheet row does once the sheet has closed.
    void openRow(const AttachmentsBean &attachment, int position, const QString &episodeTitle);
    void openDocument(const AttachmentsBean &attachment, const QString &episodeTitle);
    void openInExternalBrowser(const QString &address, const QString &name);
    void showErrorSnackBar();

private:
    DocumentUtils() = default;
    QCoro::Task<> showDocumentSelectionBottomSheet(QList<AttachmentsBean> attachments, QString episodeTitle);
};
