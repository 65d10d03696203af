#pragma once

#include "service/share/SystemShareSheet.h"

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Linux desktops have no common share portal: the sheet is an in-app panel
// (SharePanel.qml in the window's overlay) that shows the text with copy,
// open-link, mail and close buttons, placed next to the share button.
class DesktopShareSheet : public QObject, public SystemShareSheet
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    Q_PROPERTY(bool hasOrigin READ hasOrigin NOTIFY changed)
    Q_PROPERTY(QRectF origin READ origin NOTIFY changed)
    Q_PROPERTY(QString link READ link NOTIFY changed)

public:
    static DesktopShareSheet &instance();
    static DesktopShareSheet *create(QQmlEngine *, QJSEngine *);

    QCoro::Task<void> share(QString text, QString subject, std::optional<QRectF> origin) override;

    bool isOpen() const { return m_open; }
    QString text() const { return m_text; }
    QString subject() const { return m_subject; }
    bool hasOrigin() const { return m_origin.has_value(); }
    QRectF origin() const { return m_origin.value_or(QRectF()); }
    // The first http(s) address in the text; empty when there is none.
    QString link() const { return firstWebAddress(m_text); }
    static QString firstWebAddress(const QString &text);
    // "mailto:?subject=...&body=..." with both parts percent-encoded.
    static QUrl mailUrl(const QString &subject, const QString &body);

    Q_INVOKABLE void copyAgain();
    Q_INVOKABLE bool openLink();
    Q_INVOKABLE bool sendMail();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

private:
    DesktopShareSheet() = default;
    bool m_open = false;
    QString m_text;
    QString m_subject;
    std::optional<QRectF> m_origin;
};
