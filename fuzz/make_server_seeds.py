#!/usr/bin/env python3
"""Writes the server fuzz corpus's route inputs (fuzz/corpus/server/route-*):
one well-formed request per route of the stand-in, signed in with the fuzz
target's session token and naming seeded records, so that the fuzzer starts
from inputs its handlers answer. tests/server/tst_fuzz_corpus checks that
every route is reached. Run it again after adding a route."""

import json
import pathlib
import uuid

NAMESPACE = uuid.UUID("6f1c1e52-6d3a-4b6a-9c77-0a1f5e3b7c11")  # the seed's ids (store/SeedCatalogue.cpp)
TOKEN = "fuzz-demo-session-token"  # fuzz/FuzzServer.h
API = "/api/podcast-management/"


def sid(slug):
    return str(uuid.uuid5(NAMESPACE, slug))


PODCAST = sid("podcast/1")
EPISODE = sid("episode/1/1")
ALBUM = sid("album/1/1")
CATEGORY = sid("category/keji")
TAG = sid("tag/3")
COMMENT = sid("comment/hot")
DEVICE = sid("device/seeded")
DEMO = sid("user/demo")
PAGE = "SkipCount=0&MaxResultCount=10"

# (file name, method, target, body or None, extra headers)
ROUTES = [
    ("login-by-name", "POST", API + "account/login-by-name", {"name": "demo", "password": "heyin-demo"}, {}),
    ("send-register-code", "GET", API + "account/send-register-code?email=fuzz-register%40example.org", None, {}),
    ("register", "POST", API + "account/register",
     {"name": "fuzzer", "email": "fuzz-register@example.org", "password": "fuzz-pass-1", "code": "123456"}, {}),
    ("check-name-exist", "GET", API + "account/check-name-exist?name=demo", None, {}),
    ("send-password-reset-code", "GET", API + "account/send-password-reset-code?name=demo&email=demo%40heyin.example",
     None, {}),
    ("reset-password", "POST", API + "account/reset-password",
     {"name": "demo", "email": "demo@heyin.example", "password": "fuzz-pass-1", "code": "123456"}, {}),
    ("send-change-email-code", "GET", API + "account/send-change-email-code?email=fuzz%40example.org", None, {}),
    ("change-email", "POST", API + "account/change-email", {"email": "fuzz@example.org", "code": "123456"}, {}),
    ("get-mine-info", "GET", API + "account/get-mine-info", None, {}),
    ("change-gender", "POST", API + "account/change-gender", {"gender": 1}, {}),
    ("change-age-range", "POST", API + "account/change-age-range", {"ageRange": 3}, {}),
    ("change-avatar", "POST", API + "account/change-avatar", {"avatarResourceId": sid("resource/none")}, {}),
    ("deletion-request", "POST", API + "account-deletion/request",
     {"passwordConfirmation": "wrong", "deletionReason": "fuzz", "confirmDeletion": True, "acceptTerms": True}, {}),
    ("deletion-status", "GET", API + "account-deletion/status", None, {}),
    ("deletion-cancel", "POST", API + "account-deletion/cancel",
     {"passwordConfirmation": "wrong", "cancellationReason": "fuzz"}, {}),
    ("deletion-preview", "GET", API + "account-deletion/preview", None, {}),
    ("home-banners", "GET", API + "flutter-home/get-home-banners", None, {}),
    ("top-category-banners", "GET", API + "flutter-home/get-top-category-banners?CategoryId=" + CATEGORY, None, {}),
    ("top-categories", "GET", API + "flutter-home/get-top-categories", None, {}),
    ("home-category-albums", "GET", API + "flutter-home/get-home-category-albums", None, {}),
    ("top-category-albums", "GET", API + "flutter-home/get-top-category-albums?CategoryId=" + CATEGORY, None, {}),
    ("albums-by-category", "GET", API + "flutter-home/get-albums-by-category-id?CategoryId=" + CATEGORY + "&" + PAGE,
     None, {}),
    ("hot-tags", "GET", API + "flutter-home/get-hot-tags?" + PAGE, None, {}),
    ("tag-episodes", "GET", API + "flutter-home/get-home-tag-episodes?TagId=" + TAG + "&" + PAGE, None, {}),
    ("today-episodes", "GET", API + "flutter-home/get-today-episodes?" + PAGE, None, {}),
    ("unread-count", "GET", API + "flutter-home/get-comment-new-notifications-count", None, {}),
    ("subscription-new-count", "GET", API + "flutter-home/get-subscription-new-episodes-count", None, {}),
    ("latest-version", "GET", API + "flutter-home/get-latest-version?platformType=0", None, {}),
    ("user-tags", "POST", API + "flutter-home/create-podcast-user-tags", {"tagIds": [TAG]}, {}),
    ("categories", "GET", API + "category/flutter/podcast-categories", None, {}),
    ("podcasts-by-category", "GET", API + "podcast/flutter/by-category-id?SkipCount=0&MaxResultCount=20&CategoryId="
     + CATEGORY, None, {}),
    ("setting", "GET", API + "flutter-setting/get", None, {}),
    ("device", "POST", API + "device", {}, {}),
    ("notifications-comments", "GET", API + "notifications/flutter/mine-episode-comment-related?" + PAGE, None, {}),
    ("notifications-support", "GET", API + "notifications/flutter/mine-customer-support-comment-related?" + PAGE,
     None, {}),
    ("notification-read", "POST", API + "notifications/" + sid("notification/1") + "/read", None, {}),
    ("notification-delete", "DELETE", API + "notifications/" + sid("notification/1"), None, {}),
    ("notifications-delete", "DELETE", API + "notifications", None, {}),
    ("search-history", "GET", API + "search-history/mine?" + PAGE, None, {}),
    ("search-history-delete", "DELETE", API + "search-history/" + sid("search-history/1"), None, {}),
    ("subscriptions", "GET", "/api/subscription/flutter/mine?" + PAGE, None, {}),
    ("episodes", "GET", API + "episode/flutter?PodcastId=" + PODCAST + "&Filter=%E7%9A%84&" + PAGE, None, {}),
    ("episodes-favourite", "GET", API + "episode/flutter/favorite?" + PAGE, None, {}),
    ("episode-flutter", "GET", API + "episode/flutter/" + EPISODE, None, {}),
    ("episode", "GET", API + "episode/" + EPISODE, None, {}),
    ("episode-is-favourite", "GET", API + "episode/" + EPISODE + "/is-favorited", None, {}),
    ("episode-fav", "POST", API + "episode/" + EPISODE + "/fav-unfav", None, {}),
    ("album-episodes", "GET", API + "album-episode/flutter?albumId=" + ALBUM + "&" + PAGE, None, {}),
    ("album", "GET", API + "album/flutter/" + ALBUM, None, {}),
    ("album-is-favourite", "GET", API + "album/" + ALBUM + "/is-favorited", None, {}),
    ("album-fav", "POST", API + "album/" + ALBUM + "/fav-unfav", None, {}),
    ("albums-favourite", "GET", API + "album/flutter/favorite?" + PAGE, None, {}),
    ("albums", "GET", API + "album/flutter?PodcastId=" + PODCAST + "&" + PAGE, None, {}),
    ("podcast-tops", "GET", API + "podcast/flutter/tops", None, {}),
    ("podcasts", "GET", API + "podcast/flutter?Filter=%E7%A7%91&" + PAGE, None, {}),
    ("podcast", "GET", API + "podcast/flutter/" + PODCAST, None, {}),
    ("podcast-is-subscribed", "GET", API + "podcast/" + PODCAST + "/is-subscribed", None, {}),
    ("podcast-subscribe", "POST", API + "podcast/" + PODCAST + "/subscribe", None, {}),
    ("podcast-unsubscribe", "POST", API + "podcast/" + PODCAST + "/unsubscribe", None, {}),
    ("episode-comments", "GET", API + "comments/flutter/episode-comments?EpisodeId=" + EPISODE + "&" + PAGE, None, {}),
    ("episode-comment", "POST", API + "comments/create-episode-comment", {"text": "好听", "EpisodeId": EPISODE}, {}),
    ("comment-replies", "GET", API + "comments/flutter/get-comment-replies?repliedCommentId=" + COMMENT + "&" + PAGE,
     None, {}),
    ("podcast-comment", "POST", API + "comments/create-podcast-comment",
     {"text": "建议", "podcastId": PODCAST, "podcastCommentType": 1, "resourceIds": [], "platformType": 0,
      "appVersion": "1.0.0"}, {}),
    ("app-comment", "POST", API + "comments/create-app-comment",
     {"text": "反馈", "appCommentType": 1, "resourceIds": [], "platformType": 0, "appVersion": "1.0.0"}, {}),
    ("comment-delete", "DELETE", API + "comments/flutter/" + sid("comment/none"), None, {}),
    ("my-comments", "GET", API + "comments/flutter/mine-top-level-podcast-or-app-comments?MaxResultCount=10&SkipCount=0",
     None, {}),
    ("comment", "GET", API + "comments/" + COMMENT, None, {}),
    ("play-history", "GET", API + "play-history/flutter?" + PAGE + "&EpisodeType=1", None, {}),
    ("play-history-save", "POST", API + "play-history",
     {"episodeId": EPISODE, "currentDuration": 61, "albumId": ALBUM}, {}),
    ("play-history-latest", "GET", API + "play-history/album/latest?albumId=" + ALBUM + "&deviceId=" + DEMO, None, {}),
    ("play-history-delete", "DELETE", API + "play-history/" + sid("play-history/none"), None, {}),
    ("play-history-device-delete", "DELETE", API + "play-history/device/" + sid("play-history/none"), None,
     {"X-Device-Id": DEVICE}),
    ("play-history-clear", "DELETE", API + "play-history", None, {}),
    ("play-history-device-clear", "DELETE", API + "play-history/device/all", None, {"X-Device-Id": DEVICE}),
    ("play-record", "POST", API + "play-record", {"EpisodeId": EPISODE, "albumId": ALBUM, "playType": 2}, {}),
    ("media-audio", "GET", "/media/audio/" + EPISODE + ".mp3", None, {"Range": "bytes=0-99"}),
    ("media-video", "GET", "/media/video/" + sid("episode/2/5") + ".mp4", None, {"Range": "bytes=-64"}),
    ("media-image", "GET", "/media/image/cover-01.png", None, {}),
    ("static-pic", "GET", "/static/pic?id=1", None, {}),
    ("media-upload", "GET", "/media/upload/" + sid("resource/none") + ".png", None, {}),
    ("web-doc", "GET", "/web/doc/handout.pdf", None, {}),
    ("web-page", "GET", "/web/agreement.html", None, {}),
    ("webapp-slash", "GET", "/webapp/", None, {}),
    ("webapp", "GET", "/webapp", None, {}),
]


def request(method, target, body, headers):
    lines = [f"{method} {target} HTTP/1.1", "Host: 127.0.0.1:8765", f"Authorization: Bearer {TOKEN}",
             "Accept-Language: zh-Hans", "Language: zh_CN"]
    lines += [f"{name}: {value}" for name, value in headers.items()]
    data = b""
    if body is not None:
        data = json.dumps(body, ensure_ascii=False, separators=(",", ":")).encode()
        lines += ["Content-Type: application/json", f"Content-Length: {len(data)}"]
    elif method == "POST":
        lines += ["Content-Length: 0"]
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + data


def upload():
    boundary = "fuzzboundary"
    png = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                        "1f15c4890000000d49444154789c6360000002000001e221bc330000000049454e44ae426082")
    body = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
            f"Content-Type: */*\r\n\r\n").encode() + png + f"\r\n--{boundary}--\r\n".encode()
    head = ["POST /api/podcast-management/resource/create-app-resource HTTP/1.1", "Host: 127.0.0.1:8765",
            f"Authorization: Bearer {TOKEN}", f"Content-Type: multipart/form-data; boundary={boundary}",
            f"Content-Length: {len(body)}"]
    return ("\r\n".join(head) + "\r\n\r\n").encode() + body


def main():
    folder = pathlib.Path(__file__).resolve().parent / "corpus" / "server"
    for name, method, target, body, headers in ROUTES:
        (folder / f"route-{name}").write_bytes(request(method, target, body, headers))
    (folder / "route-upload").write_bytes(upload())


if __name__ == "__main__":
    main()
