#include "vm/home/UpdateTodayViewModel.h"

#include <cmath>

UpdateTodayViewModel::UpdateTodayViewModel(QObject *parent) : QObject(parent) {}

void UpdateTodayViewModel::changeBarBackground(double offset)
{
    double r = offset / 100;
    if (r <= 0.1)
        r = 0;
    else if (r > 1)
        r = 1;
    const int alpha = int(std::ceil(r * 255));
    if (alpha == m_barAlpha)
        return;
    m_barAlpha = alpha;
    Q_EMIT changed();
}

void UpdateTodayViewModel::setDate(const QDate &date)
{
    m_monthText = QString::number(date.month());
    m_dayText = QString::number(date.day());
    Q_EMIT changed();
}
