/*
 * Offers a fixed list of speeds by index: the sheet's argument may preselect one, and confirming
 * returns the speed at the selected index.
 */
#include "vm/dialog/PlaybackSpeedPickerViewModel.h"

using namespace Qt::StringLiterals;

PlaybackSpeedPickerViewModel::PlaybackSpeedPickerViewModel(QObject *parent) : QObject(parent) {}

const QList<double> &PlaybackSpeedPickerViewModel::speeds()
{
    // There is no 2.25.
    static const QList<double> list{0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 2.75, 3.0};
    return list;
}

QVariantList PlaybackSpeedPickerViewModel::speedList() const
{
    QVariantList out;
    for (double s : speeds())
        out << s;
    return out;
}

void PlaybackSpeedPickerViewModel::setSelectedIndex(int index)
{
    // Out-of-range positions are ignored, which keeps the lookup in confirmResult valid.
    if (index < 0 || index >= speeds().size() || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

void PlaybackSpeedPickerViewModel::initFrom(const QVariant &argument)
{
    const QVariantMap map = argument.toMap();
    if (!map.contains(u"data"_s))
        return;
    bool ok = false;
    const double speed = map.value(u"data"_s).toDouble(&ok);
    if (!ok)
        return;
    // Exact comparison works because multiples of 0.25 have exact binary values: 1.25 finds index
    // 3, while 2.25 gives -1 and leaves the selection alone.
    const qsizetype index = speeds().indexOf(speed);
    if (index >= 0)
        setSelectedIndex(int(index));
}

void PlaybackSpeedPickerViewModel::setArgument(const QVariant &argument)
{
    m_argument = argument;
    // Runs before argumentChanged, so handlers of that signal already see the new selection.
    initFrom(argument);
    Q_EMIT argumentChanged();
}

QVariantMap PlaybackSpeedPickerViewModel::confirmResult() const
{
    return {{u"data"_s, speeds().at(m_selectedIndex)}};
}
