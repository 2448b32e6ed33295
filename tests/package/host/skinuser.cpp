// Code of a host that uses the module's exported skin records through the installed headers.
#include <photoplugin/skin/kstyleoptionpushbutton.h>
#include <photoplugin/skin/kstyleoptionshadowborder.h>

// The version, type and first colour of a default shadow-border record.
extern "C" void describeDefaultShadowBorder(int *version, int *type, unsigned *colour)
{
    const skin::KStyleOptionShadowBorder option;
    *version = option.version;
    *type = option.type;
    *colour = option.extraColor1.rgb();
}
