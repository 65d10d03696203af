/*
 * Holds the header's display values behind one shared signal, reducing scroll offsets to an
 * integer so that equal results stay silent.
 */
#include "vm/home/UpdateTodayViewModel.h"

#include "ui/BarFade.h"

UpdateTodayViewModel::UpdateTodayViewModel(QObject *parent) : QObject(parent) {}

void UpdateTodayViewModel::changeBarBackground(double offset)
{
    const int alpha = BarFade::alphaOver100(offset);
    if (alpha == m_barAlpha)
        return;
    m_barAlpha = alpha;
    Q_EMIT changed();
}

void UpdateTodayViewModel::setDate(const QDate &date)
{
    // For 9 March this gives "3" and the next line "9".
    m_monthText = QString::number(date.month());
    m_dayText = QString::number(date.day());
    Q_EMIT changed();
}
