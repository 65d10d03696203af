# Writes the stand-in's format episodes with GStreamer's own encoders (run by
# the build: cmake -DGST_LAUNCH=... -DOUT=<folder> -P formats.cmake). Each is
# the same tone, long enough to seek in, so that the client is tried on every
# container and codec podcasts are published in; nothing is downloaded. The
# folder gets audio/format-*.<ext> and a manifest.json as the committed
# media's, read together with it.
cmake_minimum_required(VERSION 3.25)

set(rate 22050)
# Whole buffers of 1050 samples: 80 s and 7 s end on a buffer.
set(samples 1050)
file(MAKE_DIRECTORY ${OUT}/audio)

# name, extension, seconds, encoder and muxer
set(formats
    "mp3|mp3|80|audioconvert ! lamemp3enc target=bitrate bitrate=32 cbr=true ! xingmux ! id3v2mux"
    "m4a|m4a|80|audioconvert ! avenc_aac bitrate=32000 ! mp4mux faststart=true"
    "vorbis|ogg|80|audioconvert ! vorbisenc quality=0.1 ! oggmux"
    "opus|opus|80|audioconvert ! audioresample ! opusenc bitrate=24000 ! oggmux"
    "flac|flac|80|audioconvert ! flacenc"
    "wav|wav|80|audioconvert ! wavenc"
    "short|oga|7|audioconvert ! vorbisenc quality=0.1 ! oggmux")

set(entries "")
foreach(format IN LISTS formats)
    string(REPLACE "|" ";" parts "${format}")
    list(GET parts 0 name)
    list(GET parts 1 ext)
    list(GET parts 2 seconds)
    list(GET parts 3 chain)
    math(EXPR buffers "${seconds} * ${rate} / ${samples}")
    set(relative "audio/format-${name}.${ext}")
    separate_arguments(chain_args UNIX_COMMAND "${chain}")
    execute_process(
        COMMAND ${GST_LAUNCH} -q audiotestsrc num-buffers=${buffers} samplesperbuffer=${samples} wave=sine freq=330
            volume=0.2 ! audio/x-raw,rate=${rate},channels=1 ! ${chain_args} ! filesink location=${OUT}/${relative}.part
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "gst-launch-1.0 could not write ${relative} (${result}); is the encoder installed?")
    endif()
    file(RENAME ${OUT}/${relative}.part ${OUT}/${relative})
    file(SIZE ${OUT}/${relative} bytes)
    list(APPEND entries "    {\"path\": \"${relative}\", \"bytes\": ${bytes}, \"duration\": ${seconds}}")
endforeach()
list(JOIN entries ",\n" body)
file(WRITE ${OUT}/manifest.json "{\n  \"files\": [\n${body}\n  ]\n}\n")
