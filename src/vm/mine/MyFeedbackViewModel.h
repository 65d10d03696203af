#pragma once

#include "vm/common/FeedbackBaseViewModel.h"

// The app feedback form: six kinds sent as "appCommentType" 1 to 6, "建议"
// selected at the start.
class MyFeedbackViewModel : public FeedbackBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    explicit MyFeedbackViewModel(QObject *parent = nullptr);

    QString supportEmail() const;
    // The support address on the clipboard, with its toast.
    Q_INVOKABLE void copySupportEmail();

    QJsonObject buildSubmitParams() const override;

protected:
    QCoro::Task<std::optional<QString>> submitFeedback(QJsonObject params) override;
};
