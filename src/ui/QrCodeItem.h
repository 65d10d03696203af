#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

// A QR code of `text` drawn black on white across the item, inside a quiet
// zone of `quietZone` points: UTF-8, error correction L, the smallest version
// that holds the text. `valid` is false when the text cannot be encoded (the
// item then draws only white).
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal quietZone READ quietZone WRITE setQuietZone NOTIFY quietZoneChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    qreal quietZone() const { return m_quietZone; }
    void setQuietZone(qreal zone);
    bool valid() const { return m_modules > 0; }
    // Modules on a side; 0 when not encoded.
    int modules() const { return m_modules; }

    void paint(QPainter *painter) override;

    // The module grid of a text (row-major, true = dark), or empty when it
    // cannot be encoded.
    static std::vector<bool> encode(const QString &text, int *size);

Q_SIGNALS:
    void textChanged();
    void quietZoneChanged();

private:
    QString m_text;
    qreal m_quietZone = 10;
    std::vector<bool> m_grid;
    int m_modules = 0;
};
