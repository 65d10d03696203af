/*
 * Returns the fixed question and answer texts and toggles which entries are open.
 */
#include "vm/mine/QuestionViewModel.h"

using namespace Qt::StringLiterals;

QString QuestionViewModel::question()
{
    return u"视音频下载后怎么查看文件?"_s;
}

QString QuestionViewModel::answer()
{
    return u"1.如是存储在手机中，查看路径：我的文件-sdcard0/设备存储-DCIM-Camera。2.如是存储在存储卡上的，查看路径：我的文件-extSdcard/SD card-DCIM-Camera。注：手机视频文件也可以在我的文件中新建一个文件夹。存储位置改变方式是照相机-【齿轮】图标-向上滑动屏幕-存储器-手机/存储卡。第三方视频软件下载视频存储位置，建议您尝试：我的文件-查找该视频软件文件夹-查找下载的视频。如需更改下载视频的存储位置，建议您在该软件设置中查找是否有更改缓存路径选项。"_s;
}

void QuestionViewModel::addIndexToList(int index)
{
    // removeOne is true when the entry was open: from {0}, index 0 gives {} and index 2 gives {0,
    // 2}.
    if (!m_expanded.removeOne(index))
        m_expanded.append(index);
    Q_EMIT changed();
}
