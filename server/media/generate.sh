#!/usr/bin/env bash
# Regenerates the stand-in server's media (spoken Chinese MP3s, a short MP4,
# plain-colour PNGs, a QR code, a small PDF) and manifest.json. The outputs are
# committed; this script is only needed to change them. It installs espeak-ng,
# ffmpeg and qrencode with apt when they are missing.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$HERE"

need=()
command -v espeak-ng >/dev/null || need+=(espeak-ng)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
command -v qrencode >/dev/null || need+=(qrencode)
if [ "${#need[@]}" -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p audio video image doc

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# ---- six spoken MP3s, mono, 20-60 s ----
texts=(
    "欢迎收听禾音。今天我们一起读一首唐诗。床前明月光，疑是地上霜。举头望明月，低头思故乡。这首诗写的是游子在秋夜里对家乡的思念，语言朴素，却流传了一千多年。读诗的时候，不妨放慢速度，想一想诗人当时看到的月亮。"
    "这里是历史的回声。两千多年前，张骞从长安出发，穿过戈壁和雪山，走向遥远的西域。他的旅程打开了一条连接东西方的道路，后来人们把它叫做丝绸之路。丝绸、瓷器、茶叶和许多新的想法，沿着这条路来来往往。"
    "科学每一天，带你认识身边的科学。为什么天空是蓝色的？阳光里包含各种颜色的光，蓝光的波长比较短，更容易被空气中的分子散射到各个方向。所以无论我们朝哪个方向看，都能看到蓝色的天空。到了傍晚，阳光穿过更厚的大气，天空就变成了橙红色。"
    "小朋友们好，我是小禾。今天讲一个小故事。森林里住着一只小刺猬，它很想交朋友，可是大家都怕它身上的刺。有一天下起了大雨，小兔子的家被淹了，小刺猬用背上的刺托起树叶，帮小兔子搭起了一个小小的雨棚。从那以后，大家都喜欢上了这只热心的小刺猬。"
    "城市漫步，用耳朵认识一座城市。清晨的老街刚刚醒来，早点铺的蒸笼冒着白气，自行车的铃声从巷子深处传来。我们沿着河边慢慢走，看看老房子屋檐下的燕子窝，也听听街坊邻居们的闲聊。"
    "厨房里的中国。一碗热气腾腾的面条，在不同的地方有不同的味道。北方人喜欢手擀面，筋道有嚼劲；南方人爱吃细细的米粉，汤头鲜美。今天我们就从一碗面开始，聊聊中国人的饮食和生活。"
)
for i in "${!texts[@]}"; do
    n=$((i + 1))
    espeak-ng -v cmn -s 150 -w "$work/voice-$n.wav" "${texts[$i]}"
    # Pad short readings to 22 s so that every file lies within 20-60 s.
    ff -i "$work/voice-$n.wav" -af "apad=whole_dur=22" -ac 1 -ar 22050 -c:a libmp3lame -b:a 32k \
        -map_metadata -1 -id3v2_version 0 -write_xing 1 "audio/voice-$n.mp3"
done

# ---- one MP4: 8 s, 320x180, H.264 baseline + AAC, moov atom first ----
espeak-ng -v cmn -s 150 -w "$work/video.wav" "这是禾音的视频单集示例，画面和声音都由脚本生成。"
ff -f lavfi -i "testsrc2=size=320x180:rate=15" -i "$work/video.wav" \
    -filter_complex "[1:a]apad=whole_dur=8,aformat=channel_layouts=mono[a]" -map 0:v -map "[a]" -t 8 \
    -c:v libx264 -profile:v baseline -level 3.0 -pix_fmt yuv420p -b:v 120k -g 30 \
    -c:a aac -b:a 48k -ar 44100 -movflags +faststart -map_metadata -1 video/clip-1.mp4

# ---- plain-colour PNGs (no text, so no font is needed) ----
png() { ff -f lavfi -i "color=c=$2:s=$3" -frames:v 1 "image/$1.png"; }
covers=(0x4a7c59 0xc0392b 0x2e86c1 0xd68910 0x7d3c98 0x17a589 0xcb4335 0x2874a6 0xb7950b 0x6c3483 0x1e8449 0xaf601a)
for i in "${!covers[@]}"; do png "$(printf 'cover-%02d' $((i + 1)))" "${covers[$i]}" 300x300; done
banners=(0x3d6b4f 0x8e44ad 0x2471a3 0xca6f1e 0x148f77 0xa93226)
for i in "${!banners[@]}"; do png "$(printf 'banner-%02d' $((i + 1)))" "${banners[$i]}" 750x300; done
avatars=(0x5d6d7e 0xe59866 0x85c1e9 0x82e0aa 0xf1948a 0xbb8fce 0xf7dc6f 0x73c6b6)
for i in "${!avatars[@]}"; do png "$(printf 'avatar-%02d' $((i + 1)))" "${avatars[$i]}" 128x128; done
pictures=(0x5dade2 0x58d68d 0xf5b041)
for i in "${!pictures[@]}"; do png "$(printf 'picture-%02d' $((i + 1)))" "${pictures[$i]}" 640x360; done

# ---- the share page's QR code (points at the web-app landing page) ----
qrencode -o image/share-qr.png -s 6 -m 2 "http://127.0.0.1:8765/webapp/"

# ---- one small PDF with a blank A5 page ----
{
    pdf="$work/handout.pdf"
    objs=(
        "<< /Type /Catalog /Pages 2 0 R >>"
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Contents 4 0 R >>"
    )
    stream="0.29 0.49 0.35 rg 40 480 340 60 re f 0.8 g 40 120 340 320 re f"
    printf '%%PDF-1.4\n' >"$pdf"
    offsets=()
    for i in "${!objs[@]}"; do
        offsets+=("$(stat -c %s "$pdf")")
        printf '%d 0 obj\n%s\nendobj\n' $((i + 1)) "${objs[$i]}" >>"$pdf"
    done
    offsets+=("$(stat -c %s "$pdf")")
    printf '4 0 obj\n<< /Length %d >>\nstream\n%s\nendstream\nendobj\n' "${#stream}" "$stream" >>"$pdf"
    xref="$(stat -c %s "$pdf")"
    printf 'xref\n0 5\n0000000000 65535 f \n' >>"$pdf"
    for o in "${offsets[@]}"; do printf '%010d 00000 n \n' "$o" >>"$pdf"; done
    printf 'trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' "$xref" >>"$pdf"
    cp "$pdf" doc/handout.pdf
}

# ---- manifest: bytes of every file, duration (s) of audio and video ----
{
    echo '{'
    echo '  "files": ['
    first=1
    while IFS= read -r f; do
        bytes=$(stat -c %s "$f")
        case "$f" in
        *.mp3 | *.mp4)
            dur=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$f")
            dur=$(printf '%.2f' "$dur")
            ;;
        *) dur=0 ;;
        esac
        [ $first -eq 1 ] || echo ','
        first=0
        printf '    {"path": "%s", "bytes": %s, "duration": %s}' "$f" "$bytes" "$dur"
    done < <(find audio video image doc -type f | LC_ALL=C sort)
    echo
    echo '  ]'
    echo '}'
} >manifest.json
echo "media written; total $(du -cb audio video image doc | tail -1 | cut -f1) bytes"
