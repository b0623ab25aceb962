workspace = '.'
defaultProj = 'p'
recycleDirectory = 'R'
