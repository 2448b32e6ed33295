#error "this folder's code includes no header of an operating system: it reaches the system through photoplugin/platform/"
