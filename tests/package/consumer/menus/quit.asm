MOVE quit      # a source of the project itself
HALT
