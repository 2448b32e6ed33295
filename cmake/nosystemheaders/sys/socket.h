#error "no header of an operating system here: this code reaches the system through platform/"
