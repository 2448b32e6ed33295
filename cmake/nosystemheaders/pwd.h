#error "formats/ is plain code: it includes no header of an operating system"
