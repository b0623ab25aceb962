envIndex = 0
