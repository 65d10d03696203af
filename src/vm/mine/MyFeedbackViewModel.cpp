/*
 * Fills in the app-specific parts of the shared feedback form: the kinds on offer, the request
 * body and the sending, while the support address comes from LoginCheckUtils.
 */
#include "vm/mine/MyFeedbackViewModel.h"

#include "repository/CommentRepository.h"
#include "vm/common/LoginCheckUtils.h"

using namespace Qt::StringLiterals;

// The 2 is a zero-based index into the kinds.
MyFeedbackViewModel::MyFeedbackViewModel(QObject *parent)
    : FeedbackBaseViewModel(u"MyFeedbackPage"_s,
                            {u"Bug"_s, u"吐槽"_s, u"建议"_s, u"功能异常"_s, u"课程内容"_s, u"其他"_s}, 2, parent)
{
}

QString MyFeedbackViewModel::supportEmail() const
{
    return LoginCheckUtils::instance().supportEmail();
}

void MyFeedbackViewModel::copySupportEmail()
{
    LoginCheckUtils::instance().copySupportEmail();
}

QJsonObject MyFeedbackViewModel::buildSubmitParams() const
{
    // The kinds follow AppCommentTypeEnumType after its first member (0).
    const int selected = selectedType();
    // Index 2 is sent as 3; with nothing selected, a negative index, 3 is sent as well.
    return {{u"text"_s, description()}, {u"appCommentType"_s, selected < 0 ? 3 : selected + 1}};
}

QCoro::Task<std::optional<QString>> MyFeedbackViewModel::submitFeedback(QJsonObject params)
{
    CommentRepository repository;
    auto request = repository.createPlatformFeedback(std::move(params));
    const CommentBean answer = co_await request;
    co_return answer.id;
}
