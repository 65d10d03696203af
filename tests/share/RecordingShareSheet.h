#pragma once

#include "base/AppError.h"
#include "service/share/SystemShareSheet.h"

#include <QList>

// Records every share it is handed; fails with failText when that is set.
class RecordingShareSheet : public SystemShareSheet
{
public:
    struct Call
    {
        QString text;
        QString subject;
        std::optional<QRectF> origin;
    };
    QList<Call> calls;
    QString failText;

    QCoro::Task<void> share(QString text, QString subject, std::optional<QRectF> origin) override
    {
        calls.append({text, subject, origin});
        if (!failText.isEmpty())
            throw AppError(failText);
        co_return;
    }
};
