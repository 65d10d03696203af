/*
 * Adds the programme-specific part of a feedback form to the shared base: readArgument() receives
 * the route's arguments, buildSubmitParams() and submitFeedback() override the request's content
 * and its sending, and three read-only properties expose the programme to QML.
 */
#pragma once

#include "vm/common/FeedbackBaseViewModel.h"

// The programme feedback form: "节目反馈" (sent as podcastCommentType 1) or
// "发布见证" (2) about the programme the route names under "EpisodeId".
class PodcastFeedbackViewModel : public FeedbackBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString podcastId READ podcastId NOTIFY changed)
    Q_PROPERTY(QString podcastName READ podcastName NOTIFY changed)
    Q_PROPERTY(QString podcastIcon READ podcastIcon NOTIFY changed)
public:
    explicit PodcastFeedbackViewModel(QObject *parent = nullptr);

    QString podcastId() const { return m_podcastId; }
    QString podcastName() const { return m_podcastName; }
    QString podcastIcon() const { return m_podcastIcon; }

    QJsonObject buildSubmitParams() const override;

protected:
    QCoro::Task<std::optional<QString>> submitFeedback(QJsonObject params) override;
    void readArgument(const QVariantMap &arguments) override;

private:
    // No setters exist and the three properties share the changed signal, so code that writes
    // these must emit it.
    QString m_podcastId;
    QString m_podcastName;
    QString m_podcastIcon;
};
