#pragma once

/*
 * The C interface between the app and a tunnel library. Both sides compile
 * this header: the app's binding and the project's stand-in library. Layouts
 * are natural C alignment on a 64-bit little-endian platform; the asserts
 * below keep every offset the library relies on from drifting.
 */

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Posts one message to a reply port by its id; callable from any thread.
 * False when the port is closed: the message was not taken. */
typedef bool (*quarn_post_fn)(int64_t port, int64_t message);

/* Where the library answers a start: the message is the address of a
 * quarn_result that the library allocated. */
typedef struct quarn_reply_port
{
    int64_t port_id;
    quarn_post_fn post;
} quarn_reply_port;

enum { QUARN_DEVICE_INFO_VERSION = 1 };
enum { QUARN_PLATFORM_LINUX_DESKTOP = 3 };

typedef struct quarn_device_info
{
    uint32_t struct_version;
    uint32_t platform_code;
    uint8_t reserved[24];
} quarn_device_info;

enum {
    QUARN_RESULT_ERROR = 0,
    QUARN_RESULT_UNIT = 1,
    QUARN_RESULT_SOCKET_ADDR = 2
};

typedef struct quarn_result_err
{
    const char *text; /* NUL-terminated UTF-8 */
} quarn_result_err;

typedef struct quarn_result_socket_addr
{
    const char *ip; /* NUL-terminated UTF-8, a numeric address */
    uint16_t port;
} quarn_result_socket_addr;

typedef union quarn_result_union {
    quarn_result_err err;
    quarn_result_socket_addr socket_addr;
} quarn_result_union;

/* Owned by the library until handed back to quarn_free_result. */
typedef struct quarn_result
{
    uint8_t discriminant;
    quarn_result_union payload;
} quarn_result;

/* The three entry points, looked up by these names. The third argument of
 * the first two is reserved and always null.
 *
 * Lifetime: the two texts, the device info and the reply-port record passed
 * to quarn_start_logging and quarn_start are valid only until that call
 * returns; the app may free them at any moment after (at the latest when it
 * gives up waiting for the reply, after its start limit). A library copies
 * whatever it keeps, the reply port's id and post function included, before
 * the call returns. Posting stays safe afterwards: post answers false once
 * the app no longer waits, and the library then frees that result itself. */
typedef void (*quarn_start_logging_fn)(const char *first, const char *second, void *reserved);
typedef void (*quarn_start_fn)(const char *first, const char *second, void *reserved,
                               const quarn_device_info *device, const quarn_reply_port *reply);
typedef void (*quarn_free_result_fn)(quarn_result *result);

#define QUARN_START_LOGGING_SYMBOL "quarn_start_logging"
#define QUARN_START_SYMBOL "quarn_start"
#define QUARN_FREE_RESULT_SYMBOL "quarn_free_result"

#ifdef __cplusplus
}

static_assert(sizeof(void *) == 8, "the tunnel interface is laid out for 64-bit platforms");
static_assert(sizeof(quarn_reply_port) == 16);
static_assert(offsetof(quarn_reply_port, port_id) == 0);
static_assert(offsetof(quarn_reply_port, post) == 8);
static_assert(sizeof(quarn_device_info) == 32);
static_assert(offsetof(quarn_result, discriminant) == 0);
static_assert(offsetof(quarn_result, payload) == 8);
static_assert(offsetof(quarn_result, payload) + offsetof(quarn_result_err, text) == 8);
static_assert(offsetof(quarn_result, payload) + offsetof(quarn_result_socket_addr, ip) == 8);
static_assert(offsetof(quarn_result, payload) + offsetof(quarn_result_socket_addr, port) == 16);
#endif
