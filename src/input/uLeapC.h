#pragma once
// The part of the hand-tracking runtime's C interface (LeapC) this program uses: the calls, message
// types and record fields it reads, by their published names. The layouts follow the vendor's
// published header as far as these records go; they have not been checked against a runtime here
// (docs/devices.md). Records the program only passes on are left opaque.
#include <cstdint>

extern "C" {

typedef int32_t eLeapRS; // 0: success; everything else is an error or a time-out
enum : eLeapRS { eLeapRS_Success = 0 };

typedef struct _LEAP_CONNECTION* LEAP_CONNECTION;
typedef struct _LEAP_CONNECTION_CONFIG LEAP_CONNECTION_CONFIG;

typedef int32_t eLeapEventType;
enum : eLeapEventType {
    eLeapEventType_None = 0,
    eLeapEventType_Connection = 1,
    eLeapEventType_ConnectionLost = 2,
    eLeapEventType_Device = 3,
    eLeapEventType_DeviceFailure = 4,
    eLeapEventType_Policy = 5,
    eLeapEventType_Tracking = 0x100,
    eLeapEventType_ImageRequestError = 0x101,
    eLeapEventType_ImageComplete = 0x102,
    eLeapEventType_LogEvent = 0x103,
    eLeapEventType_DeviceLost = 0x104,
    eLeapEventType_ConfigResponse = 0x105,
    eLeapEventType_ConfigChange = 0x106,
    eLeapEventType_DeviceStatusChange = 0x107,
    eLeapEventType_DroppedFrame = 0x108,
    eLeapEventType_Image = 0x109,
    eLeapEventType_PointMappingChange = 0x10A,
    eLeapEventType_LogEvents = 0x10B,
    eLeapEventType_HeadPose = 0x10C,
};

typedef int32_t eLeapHandType;
enum : eLeapHandType { eLeapHandType_Left = 0, eLeapHandType_Right = 1 };

typedef int32_t eLeapLogSeverity;
enum : eLeapLogSeverity {
    eLeapLogSeverity_Unknown = 0,
    eLeapLogSeverity_Critical = 1,
    eLeapLogSeverity_Warning = 2,
    eLeapLogSeverity_Information = 3,
};

enum : uint32_t { eLeapPolicyFlag_Images = 0x2 };

typedef struct _LEAP_VECTOR {
    float x, y, z;
} LEAP_VECTOR;

typedef struct _LEAP_QUATERNION {
    float x, y, z, w;
} LEAP_QUATERNION;

typedef struct _LEAP_FRAME_HEADER {
    void* reserved;
    int64_t frame_id;
    int64_t timestamp;
} LEAP_FRAME_HEADER;

typedef struct _LEAP_PALM {
    LEAP_VECTOR position;
    LEAP_VECTOR stabilized_position;
    LEAP_VECTOR velocity;
    LEAP_VECTOR normal;
    float width;
    LEAP_VECTOR direction;
    LEAP_QUATERNION orientation;
} LEAP_PALM;

typedef struct _LEAP_HAND {
    uint32_t id;
    uint32_t flags;
    eLeapHandType type;
    float confidence;
    uint64_t visible_time;
    float pinch_distance;
    float grab_angle;
    float pinch_strength;
    float grab_strength;
    LEAP_PALM palm;
    // The five digits and the arm, not read here (5 x 184 + 44 bytes).
    uint8_t digits_and_arm[964];
} LEAP_HAND;

typedef struct _LEAP_TRACKING_EVENT {
    LEAP_FRAME_HEADER info;
    int64_t tracking_frame_id;
    uint32_t nHands;
    LEAP_HAND* pHands;
    float framerate;
} LEAP_TRACKING_EVENT;

typedef struct _LEAP_DEVICE_REF {
    void* handle;
    uint32_t id;
} LEAP_DEVICE_REF;

typedef struct _LEAP_DEVICE_EVENT {
    uint32_t flags;
    LEAP_DEVICE_REF device;
    uint32_t status;
} LEAP_DEVICE_EVENT;

typedef struct _LEAP_LOG_EVENT {
    eLeapLogSeverity severity;
    int64_t timestamp;
    const char* message;
} LEAP_LOG_EVENT;

typedef struct _LEAP_LOG_EVENTS {
    uint32_t nEvents;
    LEAP_LOG_EVENT* events;
} LEAP_LOG_EVENTS;

typedef struct _LEAP_IMAGE_PROPERTIES {
    int32_t type;
    int32_t format;
    uint32_t bpp;
    uint32_t width;
    uint32_t height;
    float x_scale, x_offset, y_scale, y_offset;
} LEAP_IMAGE_PROPERTIES;

typedef struct _LEAP_IMAGE {
    LEAP_IMAGE_PROPERTIES properties;
    uint64_t matrix_version;
    void* distortion_matrix;
    void* data;
    uint32_t offset;
} LEAP_IMAGE;

typedef struct _LEAP_IMAGE_EVENT {
    LEAP_FRAME_HEADER info;
    LEAP_IMAGE image[2];
    // The camera calibration follows; not read here.
} LEAP_IMAGE_EVENT;

// Events the console does not read: passed on by reference only.
typedef struct _LEAP_CONNECTION_EVENT LEAP_CONNECTION_EVENT;
typedef struct _LEAP_CONNECTION_LOST_EVENT LEAP_CONNECTION_LOST_EVENT;
typedef struct _LEAP_DEVICE_FAILURE_EVENT LEAP_DEVICE_FAILURE_EVENT;
typedef struct _LEAP_POLICY_EVENT LEAP_POLICY_EVENT;
typedef struct _LEAP_CONFIG_RESPONSE_EVENT LEAP_CONFIG_RESPONSE_EVENT;
typedef struct _LEAP_CONFIG_CHANGE_EVENT LEAP_CONFIG_CHANGE_EVENT;
typedef struct _LEAP_DEVICE_STATUS_CHANGE_EVENT LEAP_DEVICE_STATUS_CHANGE_EVENT;
typedef struct _LEAP_DROPPED_FRAME_EVENT LEAP_DROPPED_FRAME_EVENT;
typedef struct _LEAP_POINT_MAPPING_CHANGE_EVENT LEAP_POINT_MAPPING_CHANGE_EVENT;
typedef struct _LEAP_HEAD_POSE_EVENT LEAP_HEAD_POSE_EVENT;

typedef struct _LEAP_CONNECTION_MESSAGE {
    uint32_t size;
    eLeapEventType type;
    const void* pointer; // the event record of that type; valid until the next poll
    // Room for fields newer runtimes append (the runtime writes the whole record).
    uint32_t reserved[8];
} LEAP_CONNECTION_MESSAGE;

// The calls (names as the runtime exports them).
typedef eLeapRS (*PFN_LeapCreateConnection)(const LEAP_CONNECTION_CONFIG* pConfig, LEAP_CONNECTION* phConnection);
typedef eLeapRS (*PFN_LeapOpenConnection)(LEAP_CONNECTION hConnection);
typedef eLeapRS (*PFN_LeapPollConnection)(LEAP_CONNECTION hConnection, uint32_t timeout,
                                          LEAP_CONNECTION_MESSAGE* evt);
typedef eLeapRS (*PFN_LeapSetPolicyFlags)(LEAP_CONNECTION hConnection, uint64_t set, uint64_t clear);
typedef eLeapRS (*PFN_LeapSetPause)(LEAP_CONNECTION hConnection, bool pause);
typedef void (*PFN_LeapCloseConnection)(LEAP_CONNECTION hConnection);
typedef void (*PFN_LeapDestroyConnection)(LEAP_CONNECTION hConnection);

} // extern "C"

static_assert(sizeof(LEAP_PALM) == 80);
static_assert(sizeof(LEAP_HAND) == 1088);
