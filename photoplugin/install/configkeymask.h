#pragma once

// The build's configuration key in masked form, defined by a source that the build generates
// from the setting PHOTOPLUGIN_CONFIG_KEY: byte i of the key is stored[i] XOR
// ((start + i) modulo 256).
struct ConfigKeyMask
{
    unsigned char stored[32];
    unsigned char start;
};

extern const ConfigKeyMask configKeyMask;
