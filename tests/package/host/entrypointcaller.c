/* A C host that links the module through its import library and calls EntryPoint as the public
   header declares it, with the typical request. Prints what EntryPoint returned; exits 0 when
   it returned 1 (the launcher was started). */
#include <photoplugin/photoplugin_entrypoint.h>

#include <stdio.h>

int main(void)
{
    const int started =
        EntryPoint(NULL, NULL, L"/photo2pdf \"C:\\My Pictures\\a.jpg\" -src=menu", 1);
    printf("EntryPoint returned %d\n", started);
    return started == 1 ? 0 : 1;
}
