#pragma once

#include <QCoro/QCoroTask>
#include <QRectF>
#include <QString>
#include <optional>

// The platform's share sheet: takes a text, its subject and the rectangle of
// the button that asked for it (absent when that button is not laid out).
// The task ends once the sheet has the text; it throws AppError on failure.
class SystemShareSheet
{
public:
    virtual ~SystemShareSheet() = default;
    virtual QCoro::Task<void> share(QString text, QString subject, std::optional<QRectF> origin) = 0;

    // The toast once a share's text is on the clipboard, whoever put it there.
    static QString copiedToast() { return QStringLiteral("已复制到剪贴板，可直接粘贴分享"); }
};
