/*
 * Keeps a wheel's position within its labels and reports it counted from one; the two pickers
 * supply only the labels.
 */
#include "vm/dialog/ProfilePickerViewModels.h"

#include "vm/mine/EditProfileViewModel.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ProfileWheelViewModel::ProfileWheelViewModel(QStringList labels, QObject *parent)
    : QObject(parent), m_labels(std::move(labels))
{
}

void ProfileWheelViewModel::setSelectedPosition(int position)
{
    // With two labels, 5 becomes 1 and -1 becomes 0. The list needs at least one label, or the
    // upper bound would fall below the lower.
    position = std::clamp(position, 0, int(m_labels.size()) - 1);
    if (position == m_selectedPosition)
        return;
    m_selectedPosition = position;
    Q_EMIT selectedPositionChanged();
}

QVariantMap ProfileWheelViewModel::confirmResult() const
{
    return {{u"data"_s, m_selectedPosition + 1}};
}

AgePickerViewModel::AgePickerViewModel(QObject *parent)
    : ProfileWheelViewModel(EditProfileViewModel::ageLabels(), parent)
{
}

GenderPickerViewModel::GenderPickerViewModel(QObject *parent) : ProfileWheelViewModel({u"男"_s, u"女"_s}, parent) {}
